// The process entry: the toolkit runs the program and ends it.
#include "app/startup.h"

int main() {
    return tk::RunProgram(app::ProgramMain);
}
