* The printer initialisation bytes come before the first heading.
