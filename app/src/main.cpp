/*
 * Runs the whole program; its status becomes the process's exit code.
 */
#include "app/Startup.h"

int main(int argc, char** argv)
{
    return app::runProgram(argc, argv);
}
