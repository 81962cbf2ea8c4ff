// The program's entry point.
#include "platform/config_store.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/frame.h>

namespace {

class OrvikApp : public wxApp {
public:
    bool OnInit() override
    {
        if (!wxApp::OnInit())
            return false;
        SetAppName("orvik-lum");
        SetAppDisplayName("Orvik Lum");
        CreateConfigStore();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Orvik Lum", wxDefaultPosition,
                                  wxSize(760, 560));
        frame->Show();
        return true;
    }

    int OnExit() override
    {
        delete wxConfigBase::Set(nullptr);
        return wxApp::OnExit();
    }
};

} // namespace

wxIMPLEMENT_APP(OrvikApp);
