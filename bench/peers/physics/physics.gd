extends Spatial
# The physics peer scene, built in code: a 200 x 2 x 200 static floor (top face at y = 0),
# --n=N dynamic unit boxes (default 1,000) on a 32 x 32 grid 1.5 m apart, unrotated, and
# --m=M sphere trigger areas of radius 1 (default 500) on a 25 x 20 grid at y = 0.5.
# Physics runs at 50 steps per second (project.godot); steps WARMUP to WARMUP + MEASURED
# are timed. Every body entering an area counts (the floor too: an area reports static
# bodies), over all steps from the first; the floor's share is printed on its own.

const WARMUP = 50
const MEASURED = 500

var boxes = 1000
var areas = 500
var step = 0
var started_usec = 0
var entries = 0
var floor_entries = 0

func _ready():
	OS.low_processor_usage_mode = false
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--n="):
			boxes = int(arg.substr(4))
		elif arg.begins_with("--m="):
			areas = int(arg.substr(4))
	add_floor()
	var cube = BoxShape.new()
	cube.extents = Vector3(0.5, 0.5, 0.5)
	for i in range(boxes):
		add_box(cube, i)
	var ball = SphereShape.new()
	ball.radius = 1.0
	for j in range(areas):
		add_area(ball, j)

func add_floor():
	var slab = BoxShape.new()
	slab.extents = Vector3(100, 1, 100)
	var body = StaticBody.new()
	body.add_child(shape_node(slab))
	body.translation = Vector3(0, -1, 0)
	add_child(body)

func add_box(cube, i):
	var body = RigidBody.new()
	body.add_child(shape_node(cube))
	var col = i % 32
	var row = (i / 32) % 32
	body.translation = Vector3(col * 1.5 - 24, 1 + (i / 1024) * 1.5 + (i % 7) * 0.2, row * 1.5 - 24)
	add_child(body)

func add_area(ball, j):
	var area = Area.new()
	area.add_child(shape_node(ball))
	area.translation = Vector3((j % 25) * 2.0 - 25, 0.5, ((j / 25) % 20) * 2.5 - 25)
	area.connect("body_entered", self, "on_body_entered")
	add_child(area)

func shape_node(shape):
	var node = CollisionShape.new()
	node.shape = shape
	return node

func on_body_entered(body):
	entries += 1
	if body is StaticBody:
		floor_entries += 1

func _physics_process(_delta):
	step += 1
	if step == WARMUP:
		started_usec = OS.get_ticks_usec()
	elif step == WARMUP + MEASURED:
		var per_step = float(OS.get_ticks_usec() - started_usec) / MEASURED
		print("peer physics bodies=%d areas=%d us_per_step=%.1f entries=%d floor_entries=%d"
				% [boxes, areas, per_step, entries, floor_entries])
		get_tree().quit()
