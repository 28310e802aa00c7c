#pragma once
// The piece a board element takes next: chocolate spreads onto a plain piece next to it after a
// move that cleared none, and a machine turns a plain piece next to it into an element.

#include <optional>

#include "board/cells.h"
#include "board/occupants.h"

namespace board {

// A piece chocolate or a machine may take: a plain colour without power, not on a portal end.
bool isPlainTarget(const Cells& cells, const Occupants& pieces, int x, int y);

// The first plain target next to a placed piece of `sourceType` (or `otherSourceType`), the
// sources in column-major order and around each up, right, down, left; none when there is none.
std::optional<CellPos> plainTargetNextTo(const Cells& cells, const Occupants& pieces,
                                         int sourceType, int otherSourceType = -1);

// Where chocolate spreads: next to chocolate or its source.
inline std::optional<CellPos> chocolateSpreadTarget(const Cells& cells, const Occupants& pieces) {
    return plainTargetNextTo(cells, pieces, TYPE_CHOCOLATE, TYPE_CHOCOLATE_SOURCE);
}
// What a machine takes.
inline std::optional<CellPos> machineTarget(const Cells& cells, const Occupants& pieces) {
    return plainTargetNextTo(cells, pieces, TYPE_MACHINE);
}

}  // namespace board
