/*
 * Passes the process arguments to run_application and returns its result as exit code.
 */
#include "app/startup.hpp"

int main(int argc, char** argv) { return corvello::run_application(argc, argv); }
