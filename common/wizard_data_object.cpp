/*
 * Carries one command name through drag and drop as its UTF-8 bytes plus a trailing zero, in the
 * format WizardFormat gives; GetDataSize and GetDataHere write that form and SetData reads it
 * back.
 */
#include "common/wizard_data_object.h"

#include <algorithm>
#include <cstring>

const wxDataFormat& WizardFormat()
{
    static const wxDataFormat format("orvik/wizard");
    return format;
}

// --- OrvikWizardDataObject ---------------------------------------------------

OrvikWizardDataObject::OrvikWizardDataObject(const wxString& name)
    : wxDataObjectSimple(WizardFormat()), m_text(name)
{
}

size_t OrvikWizardDataObject::GetDataSize() const
{
    // The extra byte is the terminating zero that GetDataHere writes after the text.
    return m_text.utf8_str().length() + 1;
}

bool OrvikWizardDataObject::GetDataHere(void* buffer) const
{
    const wxScopedCharBuffer utf8 = m_text.utf8_str();
    std::memcpy(buffer, utf8.data(), utf8.length());
    static_cast<char*>(buffer)[utf8.length()] = '\0';
    return true;
}

bool OrvikWizardDataObject::SetData(size_t length, const void* buffer)
{
    const char* bytes = static_cast<const char*>(buffer);
    // Reading stops at the first zero, or takes all length bytes when no zero comes.
    const size_t end = std::find(bytes, bytes + length, '\0') - bytes;
    m_text = wxString::FromUTF8(bytes, end);
    return true;
}
