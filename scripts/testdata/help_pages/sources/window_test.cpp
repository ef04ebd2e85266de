// Defines one string constant that holds a help page name.
const char* kAbsentOnPurpose = "Missing in a test.html";
