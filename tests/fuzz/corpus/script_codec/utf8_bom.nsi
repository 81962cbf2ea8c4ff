; comment
Section
SectionEnd
