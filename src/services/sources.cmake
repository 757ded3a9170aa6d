# Application services; each service folder adds its own files here.
