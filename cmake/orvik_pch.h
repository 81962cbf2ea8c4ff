// Precompiled header of the libraries and logic tests: wxBase only.
#pragma once
#include <wx/arrstr.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <memory>
#include <string>
#include <vector>
