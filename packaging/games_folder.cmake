# Run by CPack before it builds the Debian package: Debian keeps the programs
# of games in /usr/games, so they move there from /usr/bin. The music module's
# place relative to them, ../lib/quillmere, stays the same.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT IS_DIRECTORY "${usr}/bin")
    message(FATAL_ERROR "no ${usr}/bin to move to /usr/games")
endif()
file(RENAME "${usr}/bin" "${usr}/games")
