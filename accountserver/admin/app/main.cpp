// keyholm-admin: the account server's administration program.

int main() {
    return 1;
}
