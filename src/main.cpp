/*
 * Returns the program's own exit status, or 1 with a message when memory runs out.
 */
#include <cstdio>
#include <new>

#include "ui/shell/run_program.h"

int main(int argc, char** argv)
{
    try {
        return kesta::ui::RunProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("kesta: not enough memory\n", stderr);
        return 1;
    }
}
