// The built-in "roblox" type system. Its operations arrive with the Roblox API knowledge; until
// then it is a named system that answers no question.
#include "types/types.h"

namespace decompiler {

std::shared_ptr<const ExternalTypeDetector> NewRobloxTypeDetector() {
  auto d = std::make_shared<ExternalTypeDetector>();
  d->Name = "roblox";
  return d;
}

}  // namespace decompiler
