// The program's entry point; everything else lives in the libraries.
#include "app/app.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <vector>

wxIMPLEMENT_APP_NO_MAIN(OrvikApp);

int main(int argc, char** argv)
{
    // The framework reads the arguments in the locale's encoding and drops
    // any it cannot read, such as a file name that is not UTF-8. They are
    // file names here: read as such, every one keeps its bytes.
    KeepFileNameBytes();
    // A save beyond the user's file-size limit is a failed save, not the end
    // of the program and of every unsaved text in it.
    IgnoreFileSizeLimitSignal();
    std::vector<wxString> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i], *wxConvFileName);
    std::vector<wxChar*> wide;
    for (wxString& arg : args)
        wide.push_back(const_cast<wxChar*>(arg.wc_str()));
    wide.push_back(nullptr);
    return wxEntry(argc, wide.data());
}
