#include "check/playthrough.h"

#include <ostream>

int RunPlaythroughs(const std::string&, const PlaythroughOptions&, std::ostream&,
                    std::ostream& err) {
    err << "scripted playthroughs are not built yet\n";
    return 2;
}
