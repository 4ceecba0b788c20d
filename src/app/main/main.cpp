/*
 * Passes the command-line arguments to run_kestrun and returns its exit code.
 */
#include "app/application.h"

int main(int argc, char** argv) {
    return kestrun::run_kestrun(argc, argv);
}
