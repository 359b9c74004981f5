#pragma once
// Hex boards for tests: a scene from a mask (with or without the tray), nodes of chosen colours
// seated on chosen cells, and the checks of the board's invariants.
#include <map>
#include <string>
#include <vector>

#include "hexsort/Algorithm.h"
#include "hexsort/GridHandler.h"
#include "hexsort/ItemType.h"
#include "hexsort/Node.h"
#include "hexsort/NodeAnimationManager.h"

namespace testsupport::hexboard {

namespace hex = Main::Scripts::CairnSortAlgorithm;
using hex::Scripts::Grid::Base::GridCell;
using hex::Scripts::Item::Data::ItemType;
using HexNode = hex::Scripts::Node::Base::Node;

// Rows as drawn, top first: '#' a cell, '.' a hole.
hex::Scripts::Grid::Controller::HexagonalGridMask Mask(const std::vector<std::string>& rows);
hex::Scripts::Grid::Controller::GridHandler* Grid();
hex::Algorithm* Search();
hex::Scripts::Node::Base::NodeAnimationManager* Animation();
GridCell* Cell(int x, int y);

// A node off the board with these colours (sorted as a new node is), initialised now.
HexNode* MakeNode(const std::vector<ItemType>& colours);
// Seats a node of these colours on cell (x, y); with `quiet` the search does not run for it.
HexNode* Seat(int x, int y, const std::vector<ItemType>& colours, bool quiet = false);
// Runs frames until neither the search nor the play step is busy (bounded).
void RunUntilRest();

// The slot colours of the node on cell (x, y), "." for empty: "R B . . .".
std::string SlotsAt(int x, int y);

// Every broken invariant of the board: an item that is not under the anchor of one of its node's
// slots holding its colour, a filled slot without exactly one item, an item list that is not the
// items on the node's slots.
std::vector<std::string> Violations();
// Slot colours over every seated node, and item objects by colour.
std::map<ItemType, int> SlotColours();
std::map<ItemType, int> ItemColours();

}  // namespace testsupport::hexboard
