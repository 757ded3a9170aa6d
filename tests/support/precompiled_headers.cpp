// The program that makes the tests' shared precompiled headers; it runs
// nothing.
int main() { return 0; }
