// The program, from the start-up notice to its end. Called once by each host after the machine
// is powered on; ends by throwing pc::ProgramEnd (exit code 0, or a run-time error's code).
#pragma once

[[noreturn]] void RunProgram();
