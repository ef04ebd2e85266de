// keyholm-admin-setup: seeds the administration program's server list.

int main() {
    return 1;
}
