// Linked with every object of the dialog and editor libraries and none of the app: a
// reference from a window into the main window's code fails this link.
int main() {
    return 0;
}
