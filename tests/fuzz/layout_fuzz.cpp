// Fuzz driver of the layout reader: whatever it reads, writing that layout
// and reading the text back gives the same layout and the same text.
// Built with -DMOLU_FUZZ=ON by clang (libFuzzer); not part of the tests.
#include "platform/report/layoutio.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace platform::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Layout first;
    try {
        first = readLayout(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const LayoutError &) {
        return 0;
    }
    const QByteArray written = writeLayout(first);
    try {
        const Layout back = readLayout(written);
        if (!(back == first)) {
            std::fprintf(stderr, "write→read changed the layout:\n%s\n", written.constData());
            std::abort();
        }
        if (writeLayout(back) != written) {
            std::fprintf(stderr, "write→read→write changed the text:\n%s\n", written.constData());
            std::abort();
        }
    } catch (const LayoutError &e) {
        std::fprintf(stderr, "a written layout is refused: %s\n%s\n", e.what(), written.constData());
        std::abort();
    }
    return 0;
}
