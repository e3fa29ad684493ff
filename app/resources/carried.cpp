// The carried files are registered as resources when the program starts;
// this library only holds them.
int MovarinCarriedFiles() {
    return 1;
}
