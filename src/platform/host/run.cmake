# trompelino_run: one run of the program on a host, from power-on to its end, shared by every
# host; and the game's frame trace written to a file.
add_library(trompelino_run STATIC launch.cpp trace_file.cpp)
trompelino_headers(trompelino_run platform/host launch.h trace_file.h)
target_link_libraries(trompelino_run PUBLIC trompelino_session trompelino_platform)
