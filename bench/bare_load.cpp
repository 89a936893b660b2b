// The baseline of the benchmark: pugixml loading a file with its default
// options and nothing else. Exit status 0 when the document loaded.
#include <pugixml.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_load FILE\n");
        return 2;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file(argv[1]);
    if (!result) {
        std::fprintf(stderr, "bare_load: %s at byte %td\n", result.description(), result.offset);
        return 1;
    }
    return 0;
}
