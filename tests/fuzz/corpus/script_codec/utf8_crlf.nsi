Name "Café"
OutFile "setup.exe"
