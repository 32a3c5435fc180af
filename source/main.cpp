// The entry of the main program.
int main() { return 1; }
