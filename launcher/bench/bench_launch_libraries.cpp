// The shared libraries the launcher loads, linked to a program that does
// nothing: a floor of bench_launch's start row.
int main() { return 0; }
