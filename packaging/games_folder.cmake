# Run by CPack before it builds the Debian package: Debian keeps the programs
# of games in /usr/games, so the player moves there from /usr/bin; the
# authors' checker is a tool and stays in /usr/bin. The music program's place
# relative to the player, ../lib/quillmere, stays the same. The desktop entry
# names the player by its full path: /usr/games is not on every PATH (root's
# on Debian lacks it), and a menu or file manager must still find it.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${usr}/bin/quillmere")
    message(FATAL_ERROR "no ${usr}/bin/quillmere to move to /usr/games")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/quillmere" "${usr}/games/quillmere")
file(GLOB programs "${usr}/bin/*")
if(NOT programs)
    file(REMOVE_RECURSE "${usr}/bin")
endif()
set(entry "${usr}/share/applications/quillmere.desktop")
file(READ "${entry}" text)
string(REGEX REPLACE "(^|\n)Exec=quillmere( |\n)" "\\1Exec=/usr/games/quillmere\\2" text "${text}")
file(WRITE "${entry}" "${text}")
