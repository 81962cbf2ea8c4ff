// Precompiled header of the program and the window tests.
#pragma once
#include "orvik_pch.h"
#include <wx/wx.h>
#include <wx/stc/stc.h>
