// Linked with every object of one layer's library and the libraries that layer links, and
// nothing else: a reference from the layer into a layer it does not link fails this link.
int main() {
    return 0;
}
