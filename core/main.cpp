// The program: its start and stop sequences are RunProgram's (admin/ProgramRun).
#include "admin/ProgramRun.h"

int main(int argc, char *argv[])
{
    return RunProgram(argc, argv);
}
