// The run time's own state, set up once at program start (and by tests between runs).
#pragma once

void StartRunTime();
