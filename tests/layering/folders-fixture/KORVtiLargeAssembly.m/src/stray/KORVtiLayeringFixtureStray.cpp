// A file of a folder that has no place in its library's order: the layering check must refuse it.
