// The fixture of check-help-pages-test: pages named in comments open
// nothing ("Gone one.html"); pages named in code must exist.
/* A block comment: "Gone two.html"
 * "Gone three.html"
   "Gone four.html" */ const char* kAfterTheBlock = "Missing one.html";
const char* Topic(bool part) {
    return part ? "Page.html#part" : "Page.html";
}
const char* Choose(const bool* flag) {
    return
        *flag ? "Missing two.html" : "Page.html#nowhere";
}
