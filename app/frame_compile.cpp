// The main frame's compile commands: Compile, Compile and Run, Stop, Run,
// Run Arguments, the NSIS update tool and the Compile Plate's jump to an
// error line. The compile itself is an OrvikCompile.
#include "app/frame.h"

#include "compiler/compile.h"
#include "platform/message_box.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>
#include <wx/textdlg.h>

void OrvikFrame::OnCompile(wxCommandEvent&)
{
    // GTK updates a menu only when it opens, so a disabled item's shortcut
    // still arrives here.
    if (!m_compile->IsRunning())
        m_compile->Start(false);
}

void OrvikFrame::OnCompileAndRun(wxCommandEvent&)
{
    if (!m_compile->IsRunning())
        m_compile->Start(true);
}

void OrvikFrame::OnStopCompile(wxCommandEvent&)
{
    m_compile->Stop();
}

void OrvikFrame::OnRun(wxCommandEvent&)
{
    m_compile->RunInstaller();
}

void OrvikFrame::OnRunArguments(wxCommandEvent&)
{
    wxConfigBase* config = wxConfigBase::Get();
    const wxString value = ReadText(config, kPrefRunArgs, kRunArgsCommandDefaultRunArgs);
    wxTextEntryDialog dialog(this, "Run Install Arguments:", "Orvik Lum", value, wxOK | wxCANCEL);
    if (dialog.ShowModal() == wxID_OK)
        config->Write(kPrefRunArgs, dialog.GetValue());
}

void OrvikFrame::OnNsisUpdate(wxCommandEvent&)
{
    // NSIS on Linux comes without its update tool.
    OrvikMessageBox("Unable to locate NSISUpdate.exe.", "Orvik Lum", wxOK | wxICON_ERROR);
}

void OrvikFrame::OnGotoError(wxCommandEvent& event)
{
    m_compile->GotoError(event.GetString());
}

void OrvikFrame::OnUpdateCompile(wxUpdateUIEvent& event)
{
    event.Enable(GetActiveChild() != nullptr && !m_compile->IsRunning());
}

void OrvikFrame::OnUpdateStopCompile(wxUpdateUIEvent& event)
{
    event.Enable(m_compile->IsRunning());
}

void OrvikFrame::OnUpdateNsisUpdate(wxUpdateUIEvent& event)
{
    // NSIS on this system comes without its update tool.
    event.Enable(false);
}

void OrvikFrame::OnUpdateRun(wxUpdateUIEvent& event)
{
    event.Enable(!m_compile->IsRunning() && !m_compile->GetInstallerPath().empty());
}
