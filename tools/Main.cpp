// pixolo-tool: the command-line companion. `pixolo-tool VERB ARGUMENTS...`;
// the verbs register themselves (Verbs.h). A failure prints
// `error: MESSAGE` on stderr and exits with status 1. `--help`, `-h` and
// `help` print the usage on stdout and succeed: asked for, it is no error.
#include <exception>
#include <iostream>

#include "gif/model/GIFUnit.h"
#include "tools/Verbs.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage:\n";
  for (const auto& verb : pixolo::tool::Verbs()) out << "  pixolo-tool " << verb.Usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const pixolo::TGIFUnit gifUnit;
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 1;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  const pixolo::tool::Verb* verb = pixolo::tool::FindVerb(name);
  if (verb == nullptr) {
    std::cerr << "error: unknown verb '" << name << "'\n";
    PrintUsage(std::cerr);
    return 1;
  }
  try {
    return verb->Run(pixolo::tool::Arguments(argv + 2, argv + argc));
  } catch (const pixolo::Exception& e) {
    std::cerr << "error: " << e.Message() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
  }
  return 1;
}
