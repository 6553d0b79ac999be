// The emulated PC: the hardware and firmware the game was written against (VGA memory, DAC and
// status port, BIOS video and keyboard, the mouse driver, DOS files, the heap, program end) with
// their real semantics, on machine time. Time advances only at idle points, where the attached
// host may deliver input and let time pass. Hosts see the machine through its DisplayView and
// change it only through the input calls and the clock.
//
// The machine asks the host's system nothing itself: its DOS files are on the disk the host
// attaches (pc/disk.h), its time is the host's to move, its output goes to the host.
//
// Its two faces have headers of their own: pc/services.h, the services the program
// calls, and pc/host_side.h, what a host does. This header, for hosts, gives both.
#pragma once

#include "pc/host_side.h"
#include "pc/services.h"
