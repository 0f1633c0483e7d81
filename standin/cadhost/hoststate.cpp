/*
 * Keeps the single HostState that the host operations reach through Host(); SetHost must store it
 * before any of them runs. Records that extensions hand back are mapped to the drawing's entities
 * by their position in the records vector. The reaches of all entities are built together on first
 * need. A malformed script line ends the program unless a person is typing.
 */
#include "standin/cadhost/hoststate.h"

#include <cstdio>
#include <cstdlib>

#include "standin/cadhost/hostdialog.h"

namespace rasqethost {
namespace {

HostState* theHost = nullptr;

}  // namespace

HostState::HostState(bool terminal) : console(terminal) {}
HostState::~HostState() = default;

HostState& Host() {
  // The pointer starts null, so SetHost must have run first.
  return *theHost;
}
void SetHost(HostState* host) {
  theHost = host;
}

const Entity* HostState::EntityOf(const EntityRec* record, const char* operation) {
  // Only a pointer inside records is accepted, and its offset from records.data() indexes
  // drawing.entities, which SetDrawing keeps the same length and order. For example,
  // records.data()+3 gives entities[3].
  if (record != nullptr && !records.empty() && record >= records.data() &&
      record < records.data() + records.size()) {
    return &drawing.entities[static_cast<size_t>(record - records.data())];
  }
  console.Warning(std::string(operation) + " was given no entity of the drawing");
  return nullptr;
}

const EntityReach& HostState::ReachOf(const EntityRec* record) {
  // A size mismatch means the reaches were never made or belong to an earlier drawing, so all of
  // them are rebuilt at once.
  if (reaches.size() != records.size()) {
    reaches.clear();
    reaches.reserve(records.size());
    for (const Entity& entity : drawing.entities) {
      reaches.push_back({OutwardBox(EntityBounds(entity)), FloatAtLeast(entity.width)});
    }
  }
  return reaches[static_cast<size_t>(record - records.data())];
}

void HostState::SetDrawing(Drawing newDrawing) {
  drawing = std::move(newDrawing);
  // Swapping with an empty vector frees the storage, not only the elements, and the size mismatch
  // makes the next ReachOf rebuild.
  std::vector<EntityReach>().swap(reaches);
  records.assign(drawing.entities.size(), EntityRec{});
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].type = static_cast<uint8_t>(drawing.entities[i].type);
    records[i].layer = static_cast<int16_t>(drawing.entities[i].layer);
  }
  header.record.backgroundColour = static_cast<int16_t>(drawing.background);
}

void ScriptError(const std::string& what) {
  HostState& host = Host();
  if (host.input.IsInteractive()) {
    host.console.Line("error: " + what);
    return;
  }
  // Non-interactive input gets the script position in front, goes to stderr as well, and ends the
  // program with status 2.
  host.console.Line("error: " + host.input.Where() + ": " + what);
  std::fprintf(stderr, "rasqet-host: %s: %s\n", host.input.Where().c_str(), what.c_str());
  std::exit(2);
}

}  // namespace rasqethost
