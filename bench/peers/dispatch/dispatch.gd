extends Spatial
# Creates --n=N scripted objects (default 10,000) under this node, lets WARMUP frames pass,
# then times MEASURED frames and prints the mean wall time of one frame in microseconds.
# Run with --fixed-fps so frames follow each other without waiting for the clock.

const WARMUP = 60
const MEASURED = 600

var count = 10000
var frame = 0
var started_usec = 0

func _ready():
	OS.low_processor_usage_mode = false
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--n="):
			count = int(arg.substr(4))
	var walker = load("res://walker.gd")
	for _i in range(count):
		var node = Spatial.new()
		node.set_script(walker)
		add_child(node)

func _process(_delta):
	frame += 1
	if frame == WARMUP:
		started_usec = OS.get_ticks_usec()
	elif frame == WARMUP + MEASURED:
		var per_frame = float(OS.get_ticks_usec() - started_usec) / MEASURED
		print("peer dispatch objects=%d us_per_frame=%.1f" % [count, per_frame])
		get_tree().quit()
