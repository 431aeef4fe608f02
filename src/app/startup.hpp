#pragma once

namespace corvello {

// The program: does not come back until the process is about to end, and
// answers its exit code.
int run_application(int argc, char** argv);

}  // namespace corvello
