/*
 * Turns an opcode into its command name and a name, with or without its prefix, back into the
 * opcode.
 */
#include "gamedata/command_names.h"

namespace gamedata {

std::string_view commandName(int32_t opcode) {
  if (opcode < 0 || opcode >= kCommandCount) return {};
  return kCommandNames[opcode];
}

int32_t opcodeByName(std::string_view name) {
  if (name.starts_with("Cmd::")) name.remove_prefix(5);
  else if (name == "Dispatch::NoOp") name = "NoOp";
  return slotNamed(name);
}

}  // namespace gamedata
