# Run by CPack before it builds the Debian package: Debian keeps the programs
# of games in /usr/games, so they move there from /usr/bin. The music module's
# place relative to them, ../lib/quillmere, stays the same.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT IS_DIRECTORY "${usr}/bin")
    message(FATAL_ERROR "no ${usr}/bin to move to /usr/games")
endif()
file(RENAME "${usr}/bin" "${usr}/games")

# The menu starts the installed player whatever the session's PATH holds:
# /usr/games is missing from some (root's, some display managers'), and a
# program of the same name earlier in it is not ours.
set(entry "${usr}/share/applications/quillmere.desktop")
file(READ "${entry}" text)
string(REPLACE "\nExec=quillmere " "\nExec=/usr/games/quillmere " text "${text}")
file(WRITE "${entry}" "${text}")
