#pragma once
// The controller of a provider kind: the automation controller for kind 0,
// the command-line controller for 1 and 5, the provider-library controller
// for 2, 3, 4, 6 and 8, the Brasswick controller for 7; none for any other
// kind (-1 is no provider). The document reaches this through the table
// NBInstallSCCControllerFactory fills.
//
//     std::unique_ptr<CSCCIControllerBase> controller = NBMakeSCCController(5);   // CVS
//     document.CreateSCCController(5);   // the same, kept by the document and bound to it

#include <cstdint>
#include <memory>

class CDBDoc;
class CSCCIControllerBase;

// Null for a kind without a controller.
std::unique_ptr<CSCCIControllerBase> NBMakeSCCController(int32_t kind);
// The kind's controller with its configuration given the kind (forced) and
// bound to the document; null for a kind without a controller.
std::unique_ptr<CSCCIControllerBase> NBMakeSCCControllerForDocument(CDBDoc& document, int32_t kind);
// The provider kind the local settings name; -1 for none.
int32_t NBLocalSCCProviderKind();
// Installs the three above as the document's controller factory.
void NBInstallSCCControllerFactory();
