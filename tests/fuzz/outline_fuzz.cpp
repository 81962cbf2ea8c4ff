// The Function/Section outline kept up to date through edits against one read
// afresh from the same text, both through the editing control's NSIS lexer:
// the bytes up to the first NUL are the script, each later byte chooses an
// edit (an insertion of block words, comments or strings, a deletion, a line
// joined or split, lines pasted, an undo). The lexer lives in a GTK window,
// so this target needs a display: run it under xvfb-run.
#include "support/outline_check.h"

#include "fuzz_support.h"

#include <wx/app.h>

#include <cstdio>

namespace {

// Made before the shared start-up initialises wx, so that it starts GTK too.
const bool g_gui = [] {
    wxApp::SetInstance(new wxApp);
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static orvik_test::OutlineChecker checker;
    const std::string difference = orvik_test::CheckOutlineEdits(checker, data, size);
    if (!difference.empty())
        std::fprintf(stderr, "%s\n", difference.c_str());
    FUZZ_CHECK(difference.empty());
    return 0;
}
