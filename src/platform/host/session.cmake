# trompelino_session: the session file, recording and replaying it, the data a session ran on.
add_library(trompelino_session STATIC input.cpp session.cpp session_player.cpp session_recorder.cpp)
trompelino_headers(trompelino_session platform/host
  digest.h input.h session.h session_data.h session_outcome.h session_player.h session_recorder.h)
target_link_libraries(trompelino_session PUBLIC trompelino_pc PRIVATE trompelino_cp437)
# The web page records no sessions, so it needs no digests of the data.
if(NOT EMSCRIPTEN)
  pkg_check_modules(GCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
  target_sources(trompelino_session PRIVATE digest.cpp session_data.cpp session_outcome.cpp)
  target_link_libraries(trompelino_session PUBLIC trompelino_launch PRIVATE PkgConfig::GCRYPT)
endif()
target_compile_definitions(trompelino_session PRIVATE TROMPELINO_VERSION="${PROJECT_VERSION}")
