annotation stub
