// Draws every picture and sound the game reads.
int main() { return 0; }
