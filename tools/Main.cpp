// pixolo-tool: the command-line companion. `pixolo-tool VERB ARGUMENTS...`;
// the verbs register themselves (Verbs.h). A failure prints
// `error: MESSAGE` on stderr and exits with status 1. `--help`, `-h` and
// `help` print the usage on stdout and succeed: asked for, it is no error;
// `help VERB` and `VERB --help` print the verb's options with their defaults.
#include <exception>
#include <iostream>
#include <string>

#include "gif/model/GIFUnit.h"
#include "tools/Verbs.h"

namespace {

void PrintUsage(std::ostream& out) {
  pixolo::tool::PrintHelp(out);
}

bool AsksForHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

}  // namespace

int main(int argc, char** argv) {
  const pixolo::TGIFUnit gifUnit;
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 1;
  }
  const std::string name = argv[1];
  if (AsksForHelp(name) || name == "help") {
    const std::string about = argc > 2 && name == "help" ? argv[2] : "";
    if (pixolo::tool::PrintHelp(std::cout, about)) return 0;
    std::cerr << "error: unknown verb '" << about << "'\n";
    PrintUsage(std::cerr);
    return 1;
  }
  const pixolo::tool::Verb* verb = pixolo::tool::FindVerb(name);
  if (verb == nullptr) {
    std::cerr << "error: unknown verb '" << name << "'\n";
    PrintUsage(std::cerr);
    return 1;
  }
  if (argc == 3 && AsksForHelp(argv[2])) {
    pixolo::tool::PrintHelp(std::cout, name);
    return 0;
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
