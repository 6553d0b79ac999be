// The emulated PC: the hardware and firmware the game was written against (VGA memory, DAC and
// status port, BIOS video and keyboard, the mouse driver, DOS files, the heap, program end) with
// their real semantics, on machine time. Time advances only at idle points, where the attached
// host may deliver input and let time pass. Hosts see the machine through its DisplayView and
// change it only through the input calls and the clock.
//
// Besides the files themselves, the machine asks the system one thing: whether bytes kept from
// an earlier open are still the file's. For that the file cache reads the identity of the file
// and of the directory (device, inode, size, modification and change times) at the first open of
// a name after an idle point or a write, and the real-time clock when it reads a file, because
// times that recent could hide a later change (file_cache.h). Neither changes what the program
// sees, nor machine time.
//
// Its two faces have headers of their own: pc/services.h, the services the program
// calls, and pc/host_side.h, what a host does. This header, for hosts, gives both.
#pragma once

#include "pc/host_side.h"
#include "pc/services.h"
