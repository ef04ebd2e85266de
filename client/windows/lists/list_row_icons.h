#pragma once
// The small pictures of the issue and task lists' fixed column, 12 pixels
// square, drawn once: 164 added since the reference date, 245 changed, 187
// closed, 150 assigned to the user (any other id).

#include <cstdint>

#include <QIcon>

const QIcon& NBListRowIcon(int32_t id);
