// The program's entry point; everything else lives in the libraries.
#include "app/app.h"

wxIMPLEMENT_APP(OrvikApp);
