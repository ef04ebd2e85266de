#pragma once
// The issue server's message factory, generated from the catalogue file
// (messages/message_catalogue.inc).
//
//     CNBMessageFactory factory;
//     RegisterServerMessages(factory);

class CNBMessageFactory;

// Every built row of the catalogue, connection messages included.
void RegisterServerMessages(CNBMessageFactory& factory);

// What a deliverable's factory builds of an id.
enum NBCatalogueSide : int { kNone = 0, kRequest = 1, kResponse = 2, kBoth = 3 };
